#include "services/PackedStrings.h"

#include <algorithm>

namespace {

// Small enough that a few strings kept on their own (a search hit's text) hold little beside them.
constexpr qsizetype blockLength = 8192;
// A longer string gains little from sharing, and would leave much of a block unused.
constexpr qsizetype longestPacked = blockLength / 16;

} // namespace

QString PackedStrings::add(QStringView text)
{
    if (text.isEmpty() || text.size() > longestPacked)
        return text.toString();
    // Every QString's characters are followed by a null, which utf16() hands out as the end of the text.
    const qsizetype needed = text.size() + 1;
    if (needed > m_left) {
        m_block = QString(blockLength, Qt::Uninitialized);
        // Written through the pointer rather than the string, which would copy a block that strings share.
        m_free = m_block.data_ptr().data();
        m_left = blockLength;
    }
    std::ranges::copy(text, reinterpret_cast<QChar *>(m_free));
    m_free[text.size()] = u'\0';
    // The new string takes a reference of its own to the block, as a copy of the block's string would.
    QString::DataPointer &block = m_block.data_ptr();
    block.d_ptr()->ref();
    QString packed(QString::DataPointer(block.d_ptr(), m_free, text.size()));
    m_free += needed;
    m_left -= needed;
    return packed;
}
