#include "sheet/frames/DxfDeclaredCounts.h"

#include <QFile>

#include <dxflib/dl_codes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace velto {

namespace {

// Frame templates are drawings of a sheet's border and title block, some
// kilobytes to a few megabytes; the bound keeps every count below the sizes
// at which the library's own arithmetic overflows.
constexpr long kMaxFileBytes = 256L * 1024 * 1024;
// Each counted item is at least one group: a two-digit code, a line break, a
// one-character value and a line break.
constexpr long kMinBytesPerItem = 4;

struct CountedGroup {
    const char* entity;
    int code;
    const char* items;
};

// The counts the library allocates for.
constexpr CountedGroup kCountedGroups[] = {
    { "LWPOLYLINE", 90, "vertices" },
    { "SPLINE", 72, "knots" },
    { "SPLINE", 73, "control points" },
    { "SPLINE", 74, "fit points" },
    { "LEADER", 76, "vertices" },
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// One line as the library reads it: at most DL_DXF_MAXLINE - 1 bytes or up
// to and including a line break, cut at a NUL byte, with trailing line
// breaks (and for group codes also blanks) stripped. An empty read keeps the
// previous text, as the library's does.
bool readLine(std::FILE* file, std::string& text, bool stripSpaces)
{
    if (std::feof(file)) {
        text.clear();
        return false;
    }
    char buffer[DL_DXF_MAXLINE];
    if (!std::fgets(buffer, DL_DXF_MAXLINE, file) || buffer[0] == '\0')
        return true;
    char* line = buffer;
    std::size_t length = std::strlen(line);
    while (length > 0
        && (line[length - 1] == '\n' || line[length - 1] == '\r'
            || (stripSpaces && (line[length - 1] == ' ' || line[length - 1] == '\t'))))
        line[--length] = '\0';
    if (stripSpaces) {
        while (*line == ' ' || *line == '\t')
            ++line;
    }
    text = line;
    return true;
}

// The library's integer reading: strtol, narrowed to int.
int libraryInt(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

QString checkDxfDeclaredCounts(const QString& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file)
        return QString(); // the library reports it
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return QString();
    const long size = std::ftell(file.get());
    if (size > kMaxFileBytes)
        return QStringLiteral("the file is larger than %1 MB, too large for a frame template")
            .arg(kMaxFileBytes / (1024 * 1024));
    std::rewind(file.get());

    std::string code;
    std::string value;
    std::string entity;
    while (true) {
        if (!readLine(file.get(), code, true) || !readLine(file.get(), value, false))
            break;
        const int group = libraryInt(code);
        if (group == 0 || group == 9) {
            entity = value;
        } else {
            for (const CountedGroup& counted : kCountedGroups) {
                if (group != counted.code || entity != counted.entity)
                    continue;
                const long declared = libraryInt(value);
                const long remaining = size - std::ftell(file.get());
                if (declared > 0 && declared > remaining / kMinBytesPerItem)
                    return QStringLiteral("a %1 declares %2 %3, more than the rest of the file can hold")
                        .arg(QLatin1String(counted.entity))
                        .arg(declared)
                        .arg(QLatin1String(counted.items));
            }
        }
        if (std::feof(file.get()))
            break;
    }
    return QString();
}

} // namespace velto
