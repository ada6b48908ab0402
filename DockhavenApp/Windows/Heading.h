#pragma once

class QLabel;

// Marks a label as a heading for screen readers (the accessible role Heading), so they can move
// from heading to heading. The label keeps its text as its accessible name.
void markAsHeading(QLabel* label);
