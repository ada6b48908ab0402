#pragma once

class QAbstractButton;

// A checkable button that stands for one of several choices (a page of the picker, a drive of a
// list, a mode) is a radio button to a screen reader, whose press and toggle both choose it as a
// click does. Qt would offer a check box whose toggle moves the mark and chooses nothing. Mark the
// button as soon as it is made: a screen reader that is on reads it at its first change.
namespace AccessibleChoice {

void mark(QAbstractButton* button);

} // namespace AccessibleChoice
