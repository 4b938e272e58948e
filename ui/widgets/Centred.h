#pragma once
// A holder that keeps a fixed-width box (a state card, an error box) in the middle of the room
// it is given, for the screens that stand in for a page's content.

class QWidget;

namespace talvo::widgets {

QWidget* centred(QWidget* content, QWidget* parent);

} // namespace talvo::widgets
