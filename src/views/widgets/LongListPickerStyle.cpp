/*
 * Answers the combo box popup hint with 0 whatever the widget, and passes all other hints on to
 * the proxied style, so the rest looks unchanged.
 */
#include "views/widgets/LongListPickerStyle.h"

LongListPickerStyle::LongListPickerStyle(QStyle *base)
    : QProxyStyle(base)
{
}

LongListPickerStyle *LongListPickerStyle::instance()
{
    return applicationProxyStyle<LongListPickerStyle>();
}

int LongListPickerStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                   QStyleHintReturn *returnData) const
{
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
