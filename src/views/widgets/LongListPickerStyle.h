#pragma once

#include "views/widgets/ApplicationProxyStyle.h"

#include <QProxyStyle>

// The application's own style, but with a picker that drops a scrolling list of a few rows under itself rather than
// a menu laid over it. To lay out such a menu the picker measures every entry it holds, which for a picker of every
// person in a catalog of a hundred thousand holds the window for longer than a frame lasts at each opening.
class LongListPickerStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // One for the whole application, made when first asked for and deleted with the application.
    static LongListPickerStyle *instance();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    friend LongListPickerStyle *applicationProxyStyle<LongListPickerStyle>();
    explicit LongListPickerStyle(QStyle *base);
};
