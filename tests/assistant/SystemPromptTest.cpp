/*
 * Checks that the system prompt comes from an embedded text holding fixed headings, tool names in
 * backticks and a non-ASCII example, and that a stored setting replaces it.
 */
#include "assistant/SystemPrompt.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

TEST(SystemPrompt, EmbeddedPromptNamesTheCatalogueToolsUnlessTheSettingsOverrideIt)
{
    // Fetched before the setting is stored below, because the override replaces the whole text.
    const QString prompt = velto::assistantSystemPrompt();
    EXPECT_TRUE(prompt.startsWith("You are the Velto assistant.")) << prompt.left(80).toStdString();
    EXPECT_TRUE(prompt.contains("\n## Basics\n"));
    EXPECT_TRUE(prompt.contains("\n## Manufacturing dimensioning\n"));
    for (const char* tool : { "describe_model", "query", "highlight", "open_step", "measure_edge", "measure_distance",
             "measure_diameter", "measure_angle", "clear_dimensions", "fit_view" })
        EXPECT_TRUE(prompt.contains(QString("`%1`").arg(tool))) << tool;
    // The Vietnamese example survives the resource's UTF-8.
    EXPECT_TRUE(prompt.contains(QString::fromUtf8("Hãy ghi kích thước")));

    // A single blank still counts as an override: it is returned untrimmed, not treated as unset.
    QSettings().setValue("llm/systemPrompt", " ");
    EXPECT_EQ(velto::assistantSystemPrompt(), " ");
}

} // namespace
