#pragma once

#include <QMetaType>
#include <QVariant>

// The value of type T that a model's role gave, read where the variant holds it: a delegate asks for every row's
// card as the list lays out, and a copy out of the variant would be a second copy of each. None when the role gave
// anything else, as a model without the role does. The variant must outlive what this returns.
template <typename T>
const T *itemRoleValue(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<T>() ? static_cast<const T *>(value.constData()) : nullptr;
}
