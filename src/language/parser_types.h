// Types that the parser's semantic values and actions share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "representation/aggregate.h"
#include "representation/atom.h"
#include "representation/atomset.h"
#include "representation/builtin.h"
#include "representation/rule.h"
#include "representation/term.h"

// A term as the parser's stack holds it: the parts of a TERM, without the
// default values that would keep it out of the parser's union.
struct TERM_VALUE {
    TERM::KIND kind;
    std::uint32_t payload;

    TERM_VALUE() = default;
    TERM_VALUE(TERM term) : kind(term.kind), payload(term.payload) {}
    operator TERM() const { return TERM(kind, payload); }
};

// The digits of a number token, held in the token itself: the scanner
// refuses numbers of ten digits or more.
struct NUMBER_TEXT {
    char text[10];
};

// The weight and the level of a weak constraint as written; the weight of a
// number is already scaled by 1000.  A weight whose scaled value does not fit
// 32 bits is held as the null term.
struct WEIGHT_LEVEL {
    TERM weight;
    TERM level;
};

// The literals of a body as they are read, each once: a literal equal to an
// earlier one of the same sign is left out.  The positive literals go into
// the body at once; the negative ones wait beside it and follow them when
// the body is complete, so that no positive literal is inserted in front of
// them.  A short body is scanned for an equal literal; from SCANNED_LENGTH
// literals on, the set finds it without a scan, so reading a body takes
// time in proportion to its length.
struct BODY_LITERALS {
    // An entry of the set: 2k for the k-th positive literal, 2k+1 for the
    // k-th negative one.
    struct Hash {
        const BODY_LITERALS* literals;
        std::size_t operator()(std::size_t entry) const;
    };
    struct Equal {
        const BODY_LITERALS* literals;
        bool operator()(std::size_t a, std::size_t b) const;
    };
    static constexpr std::size_t SCANNED_LENGTH = 16;

    CONJUNCTION* body = new CONJUNCTION; // the positive literals
    std::vector<LITERAL> negatives;
    std::unordered_set<std::size_t, Hash, Equal> present{0, Hash{this}, Equal{this}};

    const LITERAL& at(std::size_t entry) const
    {
        return entry % 2 == 0 ? (*body)[entry / 2] : negatives[entry / 2];
    }

    BODY_LITERALS() = default;
    BODY_LITERALS(const BODY_LITERALS&) = delete;
    BODY_LITERALS& operator=(const BODY_LITERALS&) = delete;
    ~BODY_LITERALS() { delete body; }
};
