// SPDX-License-Identifier: MIT
#pragma once

class QAccessibleInterface;
class QPlainTextEdit;

namespace korvessa {

// The text box as assistive technology sees it: an editable, multi-line text
// named by its buddy label, like Qt's own plain text edit, except that a line
// is the text between two line breaks. Qt's counts each row the box wraps to
// as a line, and a screen reader arriving at a box reads the line at the caret,
// so a two-row message was read up to the wrap only. Moving the caret up or
// down within a wrapped line reads that whole line again.
[[nodiscard]] QAccessibleInterface* MakeAccessibleTextBox(QPlainTextEdit* box);

}  // namespace korvessa
