// A stack of plain values for the hot paths of propagation (its queue, the
// reasons of the trail).  A push is one compare and one store through the
// pointers the stack holds; growing, which is rare because the storage is
// kept from one level and one run to the next, happens out of line, so that
// a function that pushes holds no registers for a reallocation.  The values
// live in a PagedArray, so growing copies nothing (see paged_array.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "generator/paged_array.h"

namespace ostrel::generator {

template <class T>
class FlatStack {
    static_assert(std::is_trivially_copyable_v<T>, "FlatStack holds plain values only");

public:
    FlatStack() = default;
    FlatStack(const FlatStack&) = delete;
    FlatStack& operator=(const FlatStack&) = delete;

    std::size_t size() const { return static_cast<std::size_t>(top_ - data_); }
    bool empty() const { return top_ == data_; }
    // Whether it holds exactly n values: compares the extent in bytes, where
    // size() divides by the size of a value (and data_ + n is no address
    // while nothing is stored).
    bool holds(std::size_t n) const
    {
        return static_cast<std::size_t>(reinterpret_cast<const char*>(top_) -
                                        reinterpret_cast<const char*>(data_)) == n * sizeof(T);
    }
    // Whether it holds more than n values (a comparison of addresses).
    bool holdsMoreThan(std::size_t n) const { return data_ + n < top_; }
    // Whether the next push grows the storage.
    bool full() const { return top_ == limit_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return top_[-1]; }
    const T& back() const { return top_[-1]; }

    void push_back(const T& value)
    {
        if (top_ == limit_) [[unlikely]]
            grow(size() + 1);
        *top_++ = value;
    }
    void pop_back() { --top_; }
    void clear() { top_ = data_; }
    // Keeps the first n values (n at most the size).
    void truncate(std::size_t n) { top_ = data_ + n; }
    // Empties the stack and returns its storage.
    void release()
    {
        store_.release();
        data_ = top_ = limit_ = nullptr;
    }
    // Appends copies of `fill` up to n values.
    void padTo(std::size_t n, const T& fill)
    {
        if (n > static_cast<std::size_t>(limit_ - data_))
            grow(n);
        while (top_ < data_ + n)
            *top_++ = fill;
    }

private:
    __attribute__((noinline)) void grow(std::size_t needed)
    {
        const std::size_t used = size();
        store_.reserve(std::max({needed, 2 * store_.capacity(), std::size_t{64}}));
        data_ = store_.data();
        top_ = data_ + used;
        limit_ = data_ + store_.capacity();
    }

    PagedArray<T> store_;
    T* data_ = nullptr;
    T* top_ = nullptr;
    T* limit_ = nullptr;
};

} // namespace ostrel::generator
