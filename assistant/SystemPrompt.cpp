#include "assistant/SystemPrompt.h"

#include "assistant/LlmSettings.h"

#include <QFile>

// Q_INIT_RESOURCE declares its function where it stands, so this must sit at
// global scope, outside every namespace.
static bool registerAssistantResources()
{
    Q_INIT_RESOURCE(assistant);
    return true;
}

namespace velto {

QString assistantSystemPrompt()
{
    const QString stored = LlmSettings::systemPrompt();
    if (!stored.isEmpty())
        return stored;
    static const bool registered = registerAssistantResources();
    (void)registered;
    QFile resource(QStringLiteral(":/llm/system_prompt.md"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(resource.readAll());
}

} // namespace velto
