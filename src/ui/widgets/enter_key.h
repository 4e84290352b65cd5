#pragma once

class QAbstractButton;

namespace velmaro {

// Enter and Return press the button while it has the focus, as on Windows; from
// anywhere else they press nothing, as the button is no default button.
void PressOnEnterWhenFocused(QAbstractButton& button);

}  // namespace velmaro
