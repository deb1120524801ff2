#pragma once

#include "core/DimensionRecord.h"

#include <QString>

#include <compare>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace velto {

// An ordered list of dimension records whose copies share storage: copying
// the list copies one pointer, and a list changed after being copied shares
// every record it did not replace with the copy. The dimension service keeps
// one whole list per undo step, so a step costs a list of pointers, not a
// deep copy of every record.
//
// Read it like a const std::vector<DimensionRecord>; it converts to one when
// a caller needs its own editable copy.
class DimensionList {
    using Item = std::shared_ptr<const DimensionRecord>;
    using Items = std::vector<Item>;

public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = DimensionRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const DimensionRecord*;
        using reference = const DimensionRecord&;

        const_iterator() = default;

        reference operator*() const { return **m_it; }
        pointer operator->() const { return m_it->get(); }
        reference operator[](difference_type n) const { return *m_it[n]; }

        const_iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_it++); }
        const_iterator& operator--()
        {
            --m_it;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_it--); }
        const_iterator& operator+=(difference_type n)
        {
            m_it += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_it -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_it - b.m_it; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_it == b.m_it; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_it <=> b.m_it; }

    private:
        friend class DimensionList;
        explicit const_iterator(Items::const_iterator it)
            : m_it(it)
        {
        }
        Items::const_iterator m_it;
    };
    using iterator = const_iterator;
    using value_type = DimensionRecord;
    using size_type = std::size_t;

    DimensionList() = default;
    explicit DimensionList(std::vector<DimensionRecord> records);

    std::size_t size() const { return m_items ? m_items->size() : 0; }
    bool empty() const { return size() == 0; }
    const DimensionRecord& operator[](std::size_t i) const { return *(*m_items)[i]; }
    const DimensionRecord& front() const { return *m_items->front(); }
    const DimensionRecord& back() const { return *m_items->back(); }
    const_iterator begin() const;
    const_iterator end() const;

    // First record whose id equals `id` exactly, or null. The pointer stays
    // valid while any list holding that record lives.
    const DimensionRecord* find(const QString& id) const;
    // Position of that record, or -1.
    std::ptrdiff_t indexOf(const QString& id) const;

    std::vector<DimensionRecord> toVector() const;
    operator std::vector<DimensionRecord>() const { return toVector(); }

    void append(DimensionRecord record);
    void replace(std::size_t i, DimensionRecord record);
    // Removes every record the predicate accepts, keeping the others' order;
    // returns how many went.
    std::size_t removeIf(const std::function<bool(const DimensionRecord&)>& predicate);
    void clear();

private:
    // The pointer vector this list may change: shared ones are copied first.
    Items& mutableItems();

    std::shared_ptr<Items> m_items;
};

} // namespace velto
