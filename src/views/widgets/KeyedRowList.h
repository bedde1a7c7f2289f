#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>

// The rows of a short list of widgets, one per value, each found again by its value's key: a value keeps its
// row (and the row its focus and its open popups) while it changes, moves or is joined by others.
template <typename Key, typename Row>
class KeyedRowList {
public:
    explicit KeyedRowList(QBoxLayout *layout)
        : m_layout(layout)
    {
    }

    QBoxLayout *layout() const { return m_layout; }

    // Shows the values in this order, each through its row's present(value): a new key gets a row from
    // makeRow(), and the rows of keys no longer listed go.
    template <typename Value, typename KeyOf, typename MakeRow>
    void show(const QList<Value> &values, KeyOf keyOf, MakeRow makeRow)
    {
        QSet<Key> listed;
        for (qsizetype index = 0; index < values.size(); ++index) {
            const Value &value = values.at(index);
            const Key key = std::invoke(keyOf, value);
            listed.insert(key);
            Row *&row = m_rows[key];
            if (!row) {
                row = makeRow();
                // At once, not when the layout would get round to it: what is listed shows in the same turn.
                row->show();
            }
            row->present(value);
            if (m_layout->indexOf(row) != index) {
                m_layout->removeWidget(row);
                m_layout->insertWidget(static_cast<int>(index), row);
            }
        }
        for (auto row = m_rows.begin(); row != m_rows.end();) {
            if (listed.contains(row.key())) {
                ++row;
                continue;
            }
            delete row.value();
            row = m_rows.erase(row);
        }
    }

private:
    QBoxLayout *m_layout;
    QHash<Key, Row *> m_rows;
};
