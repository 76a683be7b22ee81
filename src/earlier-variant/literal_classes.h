// The classes of body literals by which the body orderer picks the next
// literal, lowest first.  The current orderer has eleven (0 to 10); the
// earlier one has nine (0 to 8): it has no class for "#rand" and none for a
// literal picked out because its variables occur nowhere else, which it
// classifies like any other literal.  The shared classes keep their order.
//
//   current  earlier  literal
//      0        0     built-in that can be evaluated
//      1        1     positive literal, all arguments bound (a test)
//      2        2     negative literal, all arguments bound
//      3        3     positive literal that binds variables
//      4        4     aggregate that can be evaluated
//      5        5     "#int" that enumerates
//      6        -     literal whose variables occur nowhere else
//      7        -     "#rand" that can be evaluated
//      8        6     built-in whose inputs are not bound yet
//      9        7     negative literal with unbound variables
//     10        8     aggregate that cannot be evaluated yet
#pragma once

#if OSTREL_EARLIER_VARIANT
constexpr int PENDING_BUILTIN_CLASS = 6;
constexpr int PENDING_AGGREGATE_CLASS = 8;
#else
constexpr int PENDING_BUILTIN_CLASS = 8;
constexpr int PENDING_AGGREGATE_CLASS = 10;
#endif
