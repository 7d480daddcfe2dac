#include "app/theme.h"

namespace app::theme {
namespace {

QFont cjkFont(int pixelSize, bool bold, QFont::Weight boldWeight) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")});
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? boldWeight : QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

QFont uiFont(int pixelSize, bool bold) {
    return cjkFont(pixelSize, bold, QFont::Bold);
}

QFont headingFont(int pixelSize, bool bold) {
    return cjkFont(pixelSize, bold, QFont::Black);
}

QFont digitFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace app::theme
