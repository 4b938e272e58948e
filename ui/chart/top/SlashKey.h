#pragma once
// The "/" key that opens the instrument picker from anywhere on the chart page, except while
// the keyboard focus is somewhere that takes typed text.

class QWidget;

namespace talvo::top {

class InstrumentPicker;

// A text field, a text area, a drop-down, a spin box or another widget that takes typed input.
bool focusTakesText(const QWidget* focus);

// While `scope` is shown, "/" in its window opens `picker` unless the focus takes text.
void openPickerOnSlash(QWidget* scope, InstrumentPicker* picker);

} // namespace talvo::top
