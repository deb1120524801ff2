#pragma once

#include "viewer/MeasureMode.h"

#include <SelectMgr_Filter.hxx>
#include <SelectMgr_ViewerSelector.hxx>

#include <functional>

namespace velto {

// Lets hover and click take only what the user sees under the cursor.
//
// A mode that picks edges or vertices but not faces still has the parts'
// faces picked, for what they hide: a face is never taken in such a mode,
// and an edge or vertex behind a face under the cursor is not taken in any
// mode. The selector's own order puts an edge ahead of a face when their
// depths differ by less than a few pixels' worth, which on a thin plate or
// a large model is more than the plate is thick; so whether a detected edge
// or vertex is hidden is decided here, by the ray through the point of it
// that was detected (what the highlight shows): hidden when that ray meets,
// nearer than the point, the drawn mesh of a face detected there; a face
// around the edge, which the ray meets at the point itself, hides it only
// where it wraps round clearly in front of it.
class SeenPickFilter : public SelectMgr_Filter {
    DEFINE_STANDARD_RTTI_INLINE(SeenPickFilter, SelectMgr_Filter)

public:
    // `mode` is asked at each pick; the selector's last pick is what the
    // owners are judged by.
    SeenPickFilter(const Handle(SelectMgr_ViewerSelector) & selector, std::function<MeasureMode()> mode);

    Standard_Boolean IsOk(const Handle(SelectMgr_EntityOwner) & owner) const override;

private:
    Handle(SelectMgr_ViewerSelector) selector_;
    std::function<MeasureMode()> mode_;
};

} // namespace velto
