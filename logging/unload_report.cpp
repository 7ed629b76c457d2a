/*
 * Streams one report through a QXmlStreamWriter into a truncated file: the two helpers open and
 * close a nested pair of elements, and WriteXmlReport fills such a block with the fields and, when
 * there are any, another with the messages.
 */
#include "logging/unload_report.h"

#include <QFile>
#include <QXmlStreamWriter>

namespace {

// Leaves two elements open, so each call needs one EndArray once its entries are written.
void WriteArray(QXmlStreamWriter& xml, const QString& id)
{
    xml.writeStartElement(QStringLiteral("Messages"));
    xml.writeAttribute(QStringLiteral("ID"), id);
    xml.writeStartElement(QStringLiteral("MessagesArray"));
    xml.writeAttribute(QStringLiteral("ID"), QStringLiteral("Array"));
}

void EndArray(QXmlStreamWriter& xml)
{
    xml.writeEndElement();
    xml.writeEndElement();
}

} // namespace

void WriteXmlReport(const QString& reportId, const QString& path, bool success,
                    const std::map<QString, QString>& fields, const QStringList* messages)
{
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("Report"));
    xml.writeAttribute(QStringLiteral("ID"), reportId);

    WriteArray(xml, QStringLiteral("ReportFields"));
    xml.writeStartElement(QStringLiteral("Text"));
    xml.writeAttribute(QStringLiteral("ID"), QStringLiteral("ExitCode"));
    xml.writeAttribute(QStringLiteral("Value"), success ? QStringLiteral("0") : QStringLiteral("-1"));
    xml.writeEndElement();
    for (const auto& [name, text] : fields) {
        xml.writeStartElement(QStringLiteral("Text"));
        xml.writeAttribute(QStringLiteral("ID"), name);
        xml.writeCharacters(text);
        xml.writeEndElement();
    }
    EndArray(xml);

    // Null and an empty list give the same report, one without this block.
    if (messages != nullptr && !messages->isEmpty()) {
        WriteArray(xml, QStringLiteral("Messages"));
        for (const QString& message : *messages)
            xml.writeTextElement(QStringLiteral("Text"), message);
        EndArray(xml);
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // QFile buffers its writes, so a full disk may show only at the flush; a report cut short is
    // removed rather than left for a reader.
    if (xml.hasError() || !file.flush())
        file.remove();
}
