#include "Classes/gui/TextDialog.h"

TextDialog* TextDialog::create() {
    auto* dialog = new TextDialog();
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

void TextDialog::setNodeString(const std::string& /*background*/, const std::string& /*key*/, float /*rise*/,
                               float /*fontSize*/, float fade, float /*stay*/,
                               const engine::Rect& /*capInsets*/, float /*padWidth*/, float /*padHeight*/,
                               int /*align*/) {
    scheduleOnce([this](float) { removeFromParent(); }, 3.0f * fade, "TextDialogRemove");
}
