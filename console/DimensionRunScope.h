#pragma once

#include "core/DimensionService.h"

#include <exception>

namespace velto {

// Makes the many dimension-service edits of one automatic dimensioning run a
// single undo step. The transaction is committed when the run changed
// something and rolled back when it did not (so no empty undo step is left),
// or when the run is left by an exception (so nothing half-made stays). When
// another transaction is already open the edits simply join it.
class DimensionRunScope {
public:
    explicit DimensionRunScope(DimensionService& service)
        : m_service(service)
        , m_began(service.beginTransaction())
        , m_exceptions(std::uncaught_exceptions())
    {
    }
    ~DimensionRunScope()
    {
        if (std::uncaught_exceptions() > m_exceptions)
            m_changed = false;
        finish();
    }
    DimensionRunScope(const DimensionRunScope&) = delete;
    DimensionRunScope& operator=(const DimensionRunScope&) = delete;

    void changed() { m_changed = true; }
    void finish()
    {
        if (!m_began)
            return;
        m_began = false;
        if (m_changed)
            m_service.commitTransaction();
        else
            m_service.rollbackTransaction();
    }

private:
    DimensionService& m_service;
    bool m_began = false;
    bool m_changed = false;
    int m_exceptions = 0;
};

} // namespace velto
