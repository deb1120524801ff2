/*
 * Stores records as shared pointers to constant records, grouped in chunks behind one shared
 * table, and copies a level of that structure just before changing it. Reading goes straight
 * through table and chunk; writing goes through mutableChunks and mutableChunk, which detach this
 * list from its copies. Appending is the basic step: construction and the rebuilding after a
 * removal both use it, which keeps the chunks before the last one full.
 */
#include "core/DimensionList.h"

#include <algorithm>

namespace velto {

DimensionList::DimensionList(std::vector<DimensionRecord> records)
{
    for (DimensionRecord& record : records)
        appendItem(std::make_shared<const DimensionRecord>(std::move(record)));
}

// A linear search by way of indexOf. The pointer refers to the shared record itself, not to a
// copy.
const DimensionRecord* DimensionList::find(const QString& id) const
{
    const std::ptrdiff_t i = indexOf(id);
    return i < 0 ? nullptr : &(*this)[static_cast<std::size_t>(i)];
}

std::ptrdiff_t DimensionList::indexOf(const QString& id) const
{
    // A list that was never filled, or was cleared, has no table at all.
    if (!m_chunks)
        return -1;
    std::ptrdiff_t i = 0;
    for (const std::shared_ptr<Chunk>& chunk : *m_chunks) {
        for (const Item& item : *chunk) {
            if (item->id == id)
                return i;
            ++i;
        }
    }
    return -1;
}

std::vector<DimensionRecord> DimensionList::toVector() const
{
    std::vector<DimensionRecord> out;
    out.reserve(m_size);
    for (const DimensionRecord& record : *this)
        out.push_back(record);
    return out;
}

// Copying the table copies the chunk pointers, which raises the use count of the chunks. That is
// how mutableChunk then notices that a chunk is still shared.
DimensionList::Chunks& DimensionList::mutableChunks()
{
    if (!m_chunks)
        m_chunks = std::make_shared<Chunks>();
    else if (m_chunks.use_count() > 1)
        m_chunks = std::make_shared<Chunks>(*m_chunks);
    return *m_chunks;
}

DimensionList::Chunk& DimensionList::mutableChunk(std::size_t chunk)
{
    // The table has to be detached first; writing a new chunk into a shared table would change the
    // other lists too.
    std::shared_ptr<Chunk>& slot = mutableChunks()[chunk];
    if (slot.use_count() > 1)
        slot = std::make_shared<Chunk>(*slot);
    return *slot;
}

void DimensionList::appendItem(Item item)
{
    // The size alone tells where the item goes: at 64 records a second chunk is started, at 65 the
    // item joins chunk 1.
    if (m_size % chunkSize == 0) {
        auto chunk = std::make_shared<Chunk>();
        chunk->reserve(chunkSize);
        chunk->push_back(std::move(item));
        mutableChunks().push_back(std::move(chunk));
    } else {
        mutableChunk(m_size / chunkSize).push_back(std::move(item));
    }
    ++m_size;
}

void DimensionList::append(DimensionRecord record)
{
    appendItem(std::make_shared<const DimensionRecord>(std::move(record)));
}

// Requires i below size(). A new record object takes the slot, so copies of the list keep the old
// one.
void DimensionList::replace(std::size_t i, DimensionRecord record)
{
    mutableChunk(i / chunkSize)[i % chunkSize] = std::make_shared<const DimensionRecord>(std::move(record));
}

// The predicate is asked twice about the first record it accepts, so it must answer the same both
// times. Without a match the storage is left untouched and stays shared.
std::size_t DimensionList::removeIf(const std::function<bool(const DimensionRecord&)>& predicate)
{
    std::size_t first = 0;
    while (first < m_size && !predicate((*this)[first]))
        ++first;
    if (first == m_size)
        return 0;

    // Chunks wholly before the first removal stay shared; the rest are
    // rebuilt so that every chunk but the last is full again.
    std::vector<Item> tail;
    for (std::size_t i = first; i < m_size; ++i) {
        const Item& item = (*m_chunks)[i / chunkSize]->at(i % chunkSize);
        if (!predicate(*item))
            tail.push_back(item);
    }
    const std::size_t removed = m_size - first - tail.size();
    // With the first removal at index 70, chunk 0 is kept, records 64 to 69 go into head and the
    // size falls back to 64 before the appending starts.
    const std::size_t keptChunks = first / chunkSize;
    Chunks& chunks = mutableChunks();
    std::vector<Item> head;
    if (first % chunkSize != 0) {
        const Chunk& partial = *chunks[keptChunks];
        head.assign(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(first % chunkSize));
    }
    chunks.resize(keptChunks);
    // Must be set before appendItem runs, which picks the chunk from m_size.
    m_size = keptChunks * chunkSize;
    for (Item& item : head)
        appendItem(std::move(item));
    for (Item& item : tail)
        appendItem(std::move(item));
    return removed;
}

void DimensionList::clear()
{
    m_chunks.reset();
    m_size = 0;
}

} // namespace velto
