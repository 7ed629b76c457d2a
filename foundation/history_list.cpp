#include "foundation/history_list.h"

#include "platform/ansi_text.h"

#include <QLocale>

#include <algorithm>

namespace {

const char* const kCount = "Count";

QString HistoryValueName(int index)
{
    return QStringLiteral("History") + QString::number(index);
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    const QLocale locale;
    return locale.toLower(AnsiToUnicode(a)) == locale.toLower(AnsiToUnicode(b));
}

} // namespace

THistoryList::THistoryList(const std::string& subKey, HKEY rootKey, const std::string& baseKey, int maximum)
    : m_subKey(subKey), m_baseKey(baseKey), m_rootKey(rootKey), m_maximum(maximum)
{
    Load();
}

THistoryList::~THistoryList() = default;

bool THistoryList::OpenBaseKey(TRegistry& reg)
{
    reg.SetRootKey(m_rootKey);
    return reg.OpenKey(AnsiToUnicode(m_baseKey), true);
}

void THistoryList::Load()
{
    m_names.clear();
    TRegistry reg;
    if (!OpenBaseKey(reg) || !reg.OpenKey(AnsiToUnicode(m_subKey), true))
        return;
    if (reg.GetDataType(kCount) != rdInteger)
        return;
    const int count = std::min(reg.ReadInteger(kCount), m_maximum);
    for (int i = 0; i < count; ++i) {
        const QString name = HistoryValueName(i);
        // A value that is missing or not a text is skipped, like a gap.
        if (reg.GetDataType(name) != rdString && reg.GetDataType(name) != rdExpandString)
            continue;
        m_names.push_back(UnicodeToAnsi(reg.ReadString(name)));
    }
}

void THistoryList::Save()
{
    TRegistry reg;
    if (!OpenBaseKey(reg))
        return;
    const QString subKey = AnsiToUnicode(m_subKey);
    reg.DeleteKey(subKey);
    if (!reg.OpenKey(subKey, true))
        return;
    reg.WriteInteger(kCount, GetCount());
    for (int i = 0; i < GetCount(); ++i)
        reg.WriteString(HistoryValueName(i), AnsiToUnicode(m_names[static_cast<std::size_t>(i)]));
}

void THistoryList::Remove(const std::string& fileName, bool save)
{
    std::erase_if(m_names, [&](const std::string& name) { return SameNameIgnoringCase(name, fileName); });
    if (save)
        Save();
}

void THistoryList::Add(const std::string& fileName, bool save)
{
    Remove(fileName, false);
    m_names.insert(m_names.begin(), fileName);
    while (GetCount() > m_maximum)
        m_names.pop_back();
    if (save)
        Save();
}
