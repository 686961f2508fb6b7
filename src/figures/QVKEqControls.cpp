#include "figures/QVKEqControls.h"

#include "utils/Exceptions.h"

// Measuring lays the equation out, which may fail on a document that a
// fault left inconsistent; the view then places the control without a
// descent rather than stopping.
bool TQVKEqEditor::GetBaselineDescent(int &Descent) const
{
    try {
        Descent = const_cast<TQVKEqEditor *>(this)->Descent();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TQVKEqLabel::GetBaselineDescent(int &Descent) const
{
    try {
        Descent = const_cast<TQVKEqLabel *>(this)->Descent();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
