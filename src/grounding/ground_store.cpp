// Interning of the grounder's ground atoms: open addressing over atom numbers,
// arguments in one flat array (see ground_store.h).
#include "grounding/ground_store.h"

#include <algorithm>
#include <cstring>

namespace grounding {

void GroundStore::reset(size_t predicateCount, const std::vector<uint32_t>& arities) {
  release();
  arity_ = arities;
  arity_.resize(predicateCount, 0);
  parts_.assign(predicateCount, PredicateParts());
  slots_.assign(1024, 0);
  fingerprint_.assign(1024, 0);
}

void GroundStore::release() {
  arity_.clear();
  predicate_ = {};
  argStart_ = {};
  args_ = {};
  state_ = {};
  groundIndex_ = {};
  slots_ = {};
  fingerprint_ = {};
  parts_ = {};
}

void GroundStore::releaseLookup() {
  slots_ = {};
  fingerprint_ = {};
  groundIndex_ = {};
}

uint64_t GroundStore::hashOf(uint32_t predicate, const TermCode* args) const {
  uint64_t h = 0x9e3779b97f4a7c15ull * (predicate + 1);
  const uint32_t n = arity_[predicate];
  for (uint32_t i = 0; i < n; ++i) {
    h ^= args[i] * 0xc2b2ae3d27d4eb4full;
    h = (h << 31) | (h >> 33);
    h *= 0x9e3779b97f4a7c15ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

// The slot of an atom is taken from the low bits of its hash, the
// fingerprint from the high bits, so that most probes that miss are rejected
// without looking at the atom.
uint32_t GroundStore::find(uint32_t predicate, const TermCode* args) const {
  const uint64_t h = hashOf(predicate, args);
  const uint32_t fp = uint32_t(h >> 32);
  const size_t mask = slots_.size() - 1;
  const uint32_t n = arity_[predicate];
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    uint32_t s = slots_[i];
    if (!s) return NO_ATOM;
    if (fingerprint_[i] == fp && sameAtom(s - 1, predicate, args, n)) return s - 1;
  }
}

void GroundStore::grow() {
  std::vector<uint32_t> old, oldFp;
  old.swap(slots_);
  oldFp.swap(fingerprint_);
  slots_.assign(old.size() * 2, 0);
  fingerprint_.assign(old.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (size_t j = 0; j < old.size(); ++j) {
    uint32_t s = old[j];
    if (!s) continue;
    uint32_t a = s - 1;
    uint64_t h = hashOf(predicate_[a], args_.data() + argStart_[a]);
    size_t i = h & mask;
    while (slots_[i]) i = (i + 1) & mask;
    slots_[i] = s;
    fingerprint_[i] = uint32_t(h >> 32);
  }
}

uint32_t GroundStore::intern(uint32_t predicate, const TermCode* args, bool& isNew) {
  if ((predicate_.size() + 1) * 2 > slots_.size()) grow();
  const uint64_t h = hashOf(predicate, args);
  const uint32_t fp = uint32_t(h >> 32);
  const size_t mask = slots_.size() - 1;
  const uint32_t n = arity_[predicate];
  size_t i = h & mask;
  for (;; i = (i + 1) & mask) {
    uint32_t s = slots_[i];
    if (!s) break;
    if (fingerprint_[i] == fp && sameAtom(s - 1, predicate, args, n)) {
      isNew = false;
      return s - 1;
    }
  }
  uint32_t a = uint32_t(predicate_.size());
  predicate_.push_back(predicate);
  argStart_.push_back(args_.size());
  for (uint32_t k = 0; k < n; ++k) args_.push_back(args[k]);
  state_.push_back(0);
  groundIndex_.push_back(NO_ATOM);
  slots_[i] = a + 1;
  fingerprint_[i] = fp;
  isNew = true;
  return a;
}

// A key whose unsigned order is the term order: kind, then integers by value
// and everything else by table index.
static inline uint64_t orderKey(TermCode c) {
  const int32_t kind = codeKind(c);
  if (kind == 2) return (uint64_t(2) << 32) | uint32_t(integerValueAt(codePayload32(c)) ^ INT32_MIN);
  if (kind == 3) return uint64_t(3) << 32;
  return (uint64_t(uint32_t(kind)) << 32) | codePayload32(c);
}

bool GroundStore::less(uint32_t a, uint32_t b) const {
  uint32_t n = arityOf(a);
  const TermCode* x = argsOf(a);
  const TermCode* y = argsOf(b);
  for (uint32_t i = 0; i < n; ++i) {
    if (x[i] == y[i]) continue;
    uint64_t kx = orderKey(x[i]), ky = orderKey(y[i]);
    if (kx != ky) return kx < ky;
  }
  return false;
}

void GroundStore::sortAtoms(std::vector<uint32_t>& atoms) const {
  if (atoms.size() < 2) return;
  const uint32_t n = arityOf(atoms[0]);
  if (n == 0) return;
  // Sort by precomputed keys of the first argument, then settle ties.
  std::vector<std::pair<uint64_t, uint32_t>> keyed(atoms.size());
  for (size_t i = 0; i < atoms.size(); ++i) keyed[i] = {orderKey(argsOf(atoms[i])[0]), atoms[i]};
  std::sort(keyed.begin(), keyed.end(), [this, n](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first < y.first;
    return n > 1 && less(x.second, y.second);
  });
  for (size_t i = 0; i < atoms.size(); ++i) atoms[i] = keyed[i].second;
}

}  // namespace grounding
