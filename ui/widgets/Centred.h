#pragma once
// Holders that centre content: a fixed-width box (a state card, an error box) in the middle of the
// room it is given, and the scrolling, width-limited column of the account-style pages.

class QWidget;

namespace talvo::widgets {

QWidget* centred(QWidget* content, QWidget* parent);

// Fills `page` with a frameless vertical scroll area holding one column, centred and at most
// `maxWidthPx` wide, with the pages' outer margin around it; returns the column to lay out.
QWidget* scrollingColumn(QWidget* page, int maxWidthPx);

} // namespace talvo::widgets
