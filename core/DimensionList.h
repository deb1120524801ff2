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

// An ordered list of dimension records whose copies share storage. Records
// are kept in fixed-size chunks: copying the list copies one pointer, and a
// list changed after being copied copies only the chunk it changes and the
// short table of chunks, sharing every other record with the copy. The
// dimension service keeps one whole list per undo step, so a step costs a
// few hundred bytes, not a copy of every record.
//
// Read it like a const std::vector<DimensionRecord>; it converts to one when
// a caller needs its own editable copy.
class DimensionList {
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

        reference operator*() const { return (*m_list)[m_index]; }
        pointer operator->() const { return &(*m_list)[m_index]; }
        reference operator[](difference_type n) const
        {
            return (*m_list)[static_cast<std::size_t>(static_cast<difference_type>(m_index) + n)];
        }

        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_index;
            return old;
        }
        const_iterator& operator--()
        {
            --m_index;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator old = *this;
            --m_index;
            return old;
        }
        const_iterator& operator+=(difference_type n)
        {
            m_index = static_cast<std::size_t>(static_cast<difference_type>(m_index) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_index == b.m_index; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_index <=> b.m_index; }

    private:
        friend class DimensionList;
        const_iterator(const DimensionList* list, std::size_t index)
            : m_list(list)
            , m_index(index)
        {
        }
        const DimensionList* m_list = nullptr;
        std::size_t m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = DimensionRecord;
    using size_type = std::size_t;

    // Records per chunk: small enough that changing one record copies
    // little, large enough that the table of chunks stays short.
    static constexpr std::size_t chunkSize = 64;

    DimensionList() = default;
    explicit DimensionList(std::vector<DimensionRecord> records);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const DimensionRecord& operator[](std::size_t i) const { return *(*(*m_chunks)[i / chunkSize])[i % chunkSize]; }
    const DimensionRecord& front() const { return (*this)[0]; }
    const DimensionRecord& back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

    // First record whose id equals `id` exactly, or null. The pointer stays
    // valid while any list holding that record lives.
    const DimensionRecord* find(const QString& id) const;
    // Position of that record, or -1.
    std::ptrdiff_t indexOf(const QString& id) const;

    // Whether both lists are one state: one a copy of the other and neither
    // changed since, so that they hold the same records. Lists that were
    // built apart answer false even when their records are equal.
    bool isSameStateAs(const DimensionList& other) const
    {
        return m_chunks == other.m_chunks && m_size == other.m_size;
    }

    std::vector<DimensionRecord> toVector() const;
    operator std::vector<DimensionRecord>() const { return toVector(); }

    void append(DimensionRecord record);
    void replace(std::size_t i, DimensionRecord record);
    // Removes every record the predicate accepts, keeping the others' order;
    // returns how many went.
    std::size_t removeIf(const std::function<bool(const DimensionRecord&)>& predicate);
    void clear();

private:
    using Item = std::shared_ptr<const DimensionRecord>;
    using Chunk = std::vector<Item>;
    using Chunks = std::vector<std::shared_ptr<Chunk>>;

    // The table and the chunk this list may change; shared ones are copied
    // first.
    Chunks& mutableChunks();
    Chunk& mutableChunk(std::size_t chunk);
    void appendItem(Item item);

    // Every chunk is full except the last.
    std::shared_ptr<Chunks> m_chunks;
    std::size_t m_size = 0;
};

} // namespace velto
