// Storage for the stacks that grow with the search (the undo stack's cells,
// the propagation queue, the reasons of the trail, the candidate entries)
// and for per-atom tables that a run may leave mostly unwritten: plain
// values in pages mapped for them alone.
//
// Growing moves the pages to a larger mapping instead of copying the values,
// so the old and the new storage are never resident together, and pages of
// the new capacity that no value was written to yet cost no memory.  A stack
// that doubles its capacity through a copy holds up to three times its values
// at the moment it grows; here it holds its values alone.  For a stack of
// 1,000 pages that grows to 2,000, the 1,000 written pages are moved and the
// next 1,000 become resident one by one as values are pushed onto them.
#pragma once

#include <cstddef>
#include <type_traits>

namespace ostrel::generator {

namespace pages {
// Whole pages, zero until written; a failure ends the run as out of memory.
void* map(std::size_t bytes);
// The first `oldBytes` keep their values at the returned address.
void* remap(void* p, std::size_t oldBytes, std::size_t newBytes);
void unmap(void* p, std::size_t bytes);
// `bytes` rounded up to whole pages.
std::size_t roundUp(std::size_t bytes);
} // namespace pages

template <class T>
class PagedArray {
    static_assert(std::is_trivially_copyable_v<T>, "PagedArray holds plain values only");

public:
    PagedArray() = default;
    PagedArray(const PagedArray&) = delete;
    PagedArray& operator=(const PagedArray&) = delete;
    ~PagedArray() { release(); }

    T* data() const { return data_; }
    // Values that fit without growing (at least what was asked for: the
    // pages are filled).
    std::size_t capacity() const { return capacity_; }
    // Room for at least n values; the values stored keep their indices but
    // may move, so pointers into the storage are taken anew afterwards.
    void reserve(std::size_t n)
    {
        if (n <= capacity_)
            return;
        const std::size_t bytes = pages::roundUp(n * sizeof(T));
        void* p = data_ == nullptr ? pages::map(bytes) : pages::remap(data_, bytes_, bytes);
        data_ = static_cast<T*>(p);
        bytes_ = bytes;
        capacity_ = bytes / sizeof(T);
    }
    // Returns every page.
    void release()
    {
        if (data_ != nullptr)
            pages::unmap(data_, bytes_);
        data_ = nullptr;
        bytes_ = 0;
        capacity_ = 0;
    }

private:
    T* data_ = nullptr;
    std::size_t bytes_ = 0, capacity_ = 0;
};

// A table of n values that start as zero bytes (values whose members all
// default to zero), for a per-atom table that a run may fill only in part:
// its pages come zero from the system, and a page no value was written to
// costs no memory.
template <class T>
class ZeroedArray {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() const { return store_.data(); }
    T& operator[](std::size_t i) { return store_.data()[i]; }
    const T& operator[](std::size_t i) const { return store_.data()[i]; }
    // n zero values, in fresh pages: nothing is written.
    void assignZeros(std::size_t n)
    {
        clear();
        store_.reserve(n);
        size_ = n;
    }
    void clear()
    {
        store_.release();
        size_ = 0;
    }

private:
    PagedArray<T> store_;
    std::size_t size_ = 0;
};

} // namespace ostrel::generator
