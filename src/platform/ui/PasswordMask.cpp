#include "PasswordMask.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void setStarPasswordMask(QLineEdit *edit)
{
    // The proxy wraps a fresh copy of the application's style; the edit owns it.
    auto *style = new StarPasswordStyle;
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}
