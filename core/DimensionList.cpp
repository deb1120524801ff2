#include "core/DimensionList.h"

#include <algorithm>

namespace velto {

namespace {

const std::vector<std::shared_ptr<const DimensionRecord>>& emptyItems()
{
    static const std::vector<std::shared_ptr<const DimensionRecord>> none;
    return none;
}

} // namespace

DimensionList::DimensionList(std::vector<DimensionRecord> records)
{
    if (records.empty())
        return;
    m_items = std::make_shared<Items>();
    m_items->reserve(records.size());
    for (DimensionRecord& record : records)
        m_items->push_back(std::make_shared<const DimensionRecord>(std::move(record)));
}

DimensionList::const_iterator DimensionList::begin() const
{
    return const_iterator(m_items ? m_items->cbegin() : emptyItems().cbegin());
}

DimensionList::const_iterator DimensionList::end() const
{
    return const_iterator(m_items ? m_items->cend() : emptyItems().cend());
}

const DimensionRecord* DimensionList::find(const QString& id) const
{
    const std::ptrdiff_t i = indexOf(id);
    return i < 0 ? nullptr : (*m_items)[static_cast<std::size_t>(i)].get();
}

std::ptrdiff_t DimensionList::indexOf(const QString& id) const
{
    if (!m_items)
        return -1;
    for (std::size_t i = 0; i < m_items->size(); ++i) {
        if ((*m_items)[i]->id == id)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

std::vector<DimensionRecord> DimensionList::toVector() const
{
    std::vector<DimensionRecord> out;
    out.reserve(size());
    for (const DimensionRecord& record : *this)
        out.push_back(record);
    return out;
}

DimensionList::Items& DimensionList::mutableItems()
{
    if (!m_items)
        m_items = std::make_shared<Items>();
    else if (m_items.use_count() > 1)
        m_items = std::make_shared<Items>(*m_items);
    return *m_items;
}

void DimensionList::append(DimensionRecord record)
{
    mutableItems().push_back(std::make_shared<const DimensionRecord>(std::move(record)));
}

void DimensionList::replace(std::size_t i, DimensionRecord record)
{
    mutableItems()[i] = std::make_shared<const DimensionRecord>(std::move(record));
}

std::size_t DimensionList::removeIf(const std::function<bool(const DimensionRecord&)>& predicate)
{
    if (!m_items)
        return 0;
    const auto matches = [&predicate](const Item& item) { return predicate(*item); };
    if (std::none_of(m_items->begin(), m_items->end(), matches))
        return 0;
    return static_cast<std::size_t>(std::erase_if(mutableItems(), matches));
}

void DimensionList::clear()
{
    m_items.reset();
}

} // namespace velto
