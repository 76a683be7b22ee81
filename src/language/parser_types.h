// Types that the parser's semantic values and actions share.
#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "representation/aggregate.h"
#include "representation/atom.h"
#include "representation/atomset.h"
#include "representation/builtin.h"
#include "representation/rule.h"
#include "representation/term.h"

// The weight and the level of a weak constraint as written; the weight of a
// number is already scaled by 1000.  A weight whose scaled value does not fit
// 32 bits is held as the null term.
struct WEIGHT_LEVEL {
    TERM weight;
    TERM level;
};

// The literals of a body as they are read, each once: a literal equal to an
// earlier one of the same sign is left out.  The set finds an earlier equal
// literal without a scan of the body, so reading a body takes time in
// proportion to its length.
struct BODY_LITERALS {
    struct Hash {
        const std::vector<LITERAL>* literals;
        std::size_t operator()(std::size_t i) const;
    };
    struct Equal {
        const std::vector<LITERAL>* literals;
        bool operator()(std::size_t a, std::size_t b) const;
    };
    std::vector<LITERAL> literals; // in reading order
    std::unordered_set<std::size_t, Hash, Equal> present{16, Hash{&literals}, Equal{&literals}};

    BODY_LITERALS() = default;
    BODY_LITERALS(const BODY_LITERALS&) = delete;
    BODY_LITERALS& operator=(const BODY_LITERALS&) = delete;
};
