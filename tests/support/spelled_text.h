// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <string>
#include <string_view>

// Spells a text out character by character with its code point, so that a
// failed comparison points at the very character that differs, and a
// fullwidth comma (U+FF0C) can never pass for an ASCII one (U+002C).
inline QString Spelled(std::u16string_view text)
{
    QString spelled;
    for (const char16_t c : text) {
        spelled += QChar(c);
        spelled += QStringLiteral("(U+%1) ").arg(QString::number(static_cast<unsigned>(c), 16).toUpper().rightJustified(4, u'0'));
    }
    return spelled;
}
