// The tool executor on a window that has no 3D view (a window still being
// built, or one whose view failed): a tool that needs the view must say that
// it did nothing, as an error, so that neither the model nor an outside
// client takes the call for done.
#include "assistant/ToolExecutor.h"
#include "assistant/ToolContext.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

class WindowWithoutView : public velto::ToolHost {
public:
    OcctViewerWidget* toolViewer() const override { return nullptr; }
    void openFileForTool(const QString&) override { }
    bool toolImportRunning() const override { return false; }
    std::uint64_t toolModelLoadCount() const override { return 0; }
};

TEST(ToolExecutor, ToolsThatNeedTheViewFailWithoutOne)
{
    WindowWithoutView window;
    const velto::ToolContext context { &window };
    const std::pair<const char*, QJsonObject> calls[] = {
        { "fit_view", {} },
        { "clear_dimensions", {} },
        { "list_parts", {} },
        { "dimension_holes", {} },
        { "run_command", { { "line", "help" } } },
        { "measure_edge", { { "id", "E1" } } },
        { "screenshot", {} },
    };
    for (const auto& [name, args] : calls) {
        const velto::ToolResult result = velto::executeTool(context, QString::fromLatin1(name), args);
        EXPECT_TRUE(result.handled) << name;
        EXPECT_TRUE(result.isError) << name;
        EXPECT_EQ(result.text.toStdString(), "Viewer is not ready") << name;
    }
}

} // namespace
