#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTranslator>

class QCoreApplication;

// Serves the translations of a Qt Linguist source file (.ts) directly, so the
// translation file needs no compilation step. Lookups ignore the
// disambiguation; unfinished translations are never used.
class TsTranslator : public QTranslator {
    Q_OBJECT

public:
    using QTranslator::QTranslator;
    ~TsTranslator() override;

    // Replaces the messages with those of one file. False, keeping the current
    // messages, when the file cannot be opened; false with no messages when
    // it is not well-formed XML or holds no usable translation. A translation
    // whose placeholders ("%1", "%n") differ from its source's (beyond once
    // per plural form) is left out: that text shows in English.
    bool loadTsFile(const QString& path);

    QString translate(
        const char* context, const char* sourceText, const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;

private:
    // Context name, U+001F, source text.
    QHash<QString, QString> messages;
};

// The folders searched for the translation file, in order: "translations"
// and "../translations" beside the executable. The current working folder is
// not searched: a file there could rewrite what the program shows.
QStringList tsTranslationCandidates(const QString& executableDir);

// Loads the first candidate file that the translator accepts.
bool loadFirstTsFile(TsTranslator& translator, const QStringList& candidatePaths);

// With a Japanese interface language, finds "velto_ja.ts" and installs the
// translator on the application; true when installed.
bool installTsTranslation(QCoreApplication& application, TsTranslator& translator);
