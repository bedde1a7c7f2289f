#pragma once

#include <QString>
#include <QStringView>

// The form archive search compares: lower-cased with the full Unicode mapping, the same in every locale,
// then canonically composed, so that a precomposed accented letter and the same letter followed by its
// combining accent find each other. Nothing else is folded.
QString searchLowercased(QStringView text);
