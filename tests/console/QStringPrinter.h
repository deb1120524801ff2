#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest print replies as text rather than as arrays of characters.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
