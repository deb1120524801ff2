#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace velto {

// The member as a string; a missing member or any other JSON type reads as
// the empty string. (The executor has refused other types before a tool
// runs; these readings serve the tools that call the viewer directly.)
QString toolArgString(const QJsonObject& args, const QString& key);
// The string with white space cut at both ends.
QString toolArgTrimmed(const QJsonObject& args, const QString& key);

// Reads the arguments of one call for the console line it becomes. A string
// argument is one value: each reading checks it whole and never lets it
// split into several console words or change into another value. The first
// value that fails its check is kept as the problem; a call with a problem
// runs nothing.
class ToolArgReader {
public:
    ToolArgReader(QString tool, const QJsonObject& args);

    const QString& tool() const { return m_tool; }
    bool has(const QString& key) const { return m_args.contains(key); }
    const QJsonObject& arguments() const { return m_args; }

    // One word of the line (an id, a part, a keyword): the blanks around it
    // are cut, and a value holding a blank, a line break or any other
    // control character is a problem, since the console would split it or
    // store the character. Missing: empty.
    QString word(const QString& key);
    QString lowerWord(const QString& key) { return word(key).toLower(); }
    // The elements of an array argument, each read as a word; elements that
    // are empty after trimming are kept as empty strings for the caller.
    QStringList words(const QString& key);
    // Text that stands at the end of the line as it is (a path, a view
    // name of two words): trimmed, and free of control characters.
    QString text(const QString& key);
    // A whole console line, passed on as it is: it may not hold a line
    // break, which would make it two lines.
    QString line(const QString& key);
    // The number, written so that the console reads back the same double.
    QString number(const QString& key) const;

    // The first problem found, naming the tool, the argument and its value;
    // empty when every value read was sound.
    const QString& problem() const { return m_problem; }
    void refuse(const QString& problem);

private:
    QString checkedWord(const QString& value, const QString& what);

    QString m_tool;
    const QJsonObject& m_args;
    QString m_problem;
};

// The shortest text from which the console reads back exactly this double
// ("12.5", "1e+21", "1e-07").
QString toolNumberText(double value);

} // namespace velto
