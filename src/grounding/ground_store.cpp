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
}

void GroundStore::release() {
  arity_.clear();
  predicate_ = {};
  argStart_ = {};
  args_ = {};
  state_ = {};
  groundIndex_ = {};
  slots_ = {};
  parts_ = {};
}

uint64_t GroundStore::hashOf(uint32_t predicate, const TermCode* args) const {
  uint64_t h = 0x9e3779b97f4a7c15ull ^ predicate;
  uint32_t n = arity_[predicate];
  for (uint32_t i = 0; i < n; ++i) {
    h ^= args[i] + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

uint32_t GroundStore::find(uint32_t predicate, const TermCode* args) const {
  size_t mask = slots_.size() - 1;
  size_t i = hashOf(predicate, args) & mask;
  uint32_t n = arity_[predicate];
  while (uint32_t s = slots_[i]) {
    uint32_t a = s - 1;
    if (predicate_[a] == predicate &&
        (n == 0 || std::memcmp(args_.data() + argStart_[a], args, n * sizeof(TermCode)) == 0))
      return a;
    i = (i + 1) & mask;
  }
  return NO_ATOM;
}

void GroundStore::grow() {
  std::vector<uint32_t> old;
  old.swap(slots_);
  slots_.assign(old.size() * 2, 0);
  size_t mask = slots_.size() - 1;
  for (uint32_t s : old) {
    if (!s) continue;
    uint32_t a = s - 1;
    size_t i = hashOf(predicate_[a], args_.data() + argStart_[a]) & mask;
    while (slots_[i]) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

uint32_t GroundStore::intern(uint32_t predicate, const TermCode* args, bool& isNew) {
  if ((predicate_.size() + 1) * 2 > slots_.size()) grow();
  size_t mask = slots_.size() - 1;
  size_t i = hashOf(predicate, args) & mask;
  uint32_t n = arity_[predicate];
  while (uint32_t s = slots_[i]) {
    uint32_t a = s - 1;
    if (predicate_[a] == predicate &&
        (n == 0 || std::memcmp(args_.data() + argStart_[a], args, n * sizeof(TermCode)) == 0)) {
      isNew = false;
      return a;
    }
    i = (i + 1) & mask;
  }
  uint32_t a = uint32_t(predicate_.size());
  predicate_.push_back(predicate);
  argStart_.push_back(args_.size());
  args_.insert(args_.end(), args, args + n);
  state_.push_back(0);
  groundIndex_.push_back(NO_ATOM);
  slots_[i] = a + 1;
  isNew = true;
  return a;
}

static int compareCodes(TermCode x, TermCode y) {
  int32_t kx = codeKind(x), ky = codeKind(y);
  if (kx != ky) return kx < ky ? -1 : 1;
  if (kx == 3) return 0;
  if (kx == 2) {
    int vx = integerValueAt(codePayload32(x)), vy = integerValueAt(codePayload32(y));
    return vx < vy ? -1 : vx > vy ? 1 : 0;
  }
  uint32_t px = codePayload32(x), py = codePayload32(y);
  return px < py ? -1 : px > py ? 1 : 0;
}

bool GroundStore::less(uint32_t a, uint32_t b) const {
  uint32_t n = arityOf(a);
  const TermCode* x = argsOf(a);
  const TermCode* y = argsOf(b);
  for (uint32_t i = 0; i < n; ++i) {
    if (x[i] == y[i]) continue;
    int c = compareCodes(x[i], y[i]);
    if (c) return c < 0;
  }
  return false;
}

void GroundStore::sortAtoms(std::vector<uint32_t>& atoms) const {
  std::sort(atoms.begin(), atoms.end(), [this](uint32_t a, uint32_t b) { return less(a, b); });
}

}  // namespace grounding
