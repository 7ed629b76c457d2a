#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct sd_bus;
struct sd_bus_message;

namespace qrn::bus {

inline constexpr const char* kUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";

// The bytes of text and the values a received call may carry in all. What
// the service accepts is far smaller and is checked after; these keep a
// hostile call from costing more than its own buffer, however its items nest.
inline constexpr qsizetype kMaxReceivedStringBytes = 64 * 1024;
inline constexpr int kMaxReceivedItems = 4096;

// One message the service receives or sends, with its arguments as values:
// strings as QString, paths as QDBusObjectPath, a variant as QDBusVariant
// (plain values inside a{sv}), a{say} as TxtPairs in the call's order, and
// the contract's structures (bus_types.h).
class CBusMessage {
public:
    enum Type { InvalidMessage, MethodCallMessage, ReplyMessage, ErrorMessage, SignalMessage };

    CBusMessage() = default;
    // A received call, its header read; its arguments stay unread until
    // ReadArguments, once its member and signature are known to fit.
    static CBusMessage FromReceived(sd_bus_message* message);
    // Reads a received call's arguments within the bounds above; why not
    // when they are beyond them, else empty.
    QString ReadArguments();
    static CBusMessage createSignal(const QString& path, const QString& interface, const QString& member);
    static CBusMessage createTargetedSignal(const QString& destination, const QString& path, const QString& interface,
                                            const QString& member);

    CBusMessage createReply(const QVariantList& arguments = {}) const;
    CBusMessage createReply(const QVariant& argument) const { return createReply(QVariantList{argument}); }
    CBusMessage createErrorReply(const QString& name, const QString& text) const;

    CBusMessage& operator<<(const QVariant& argument)
    {
        m_arguments.append(argument);
        return *this;
    }
    void setArguments(const QVariantList& arguments) { m_arguments = arguments; }

    Type type() const { return m_type; }
    // The sender of a received message.
    QString service() const { return m_sender; }
    QString path() const { return m_path; }
    QString interface() const { return m_interface; }
    QString member() const { return m_member; }
    QString signature() const { return m_signature; }
    QVariantList arguments() const { return m_arguments; }

    // The message to send, made on the call's bus; null when it cannot be made.
    sd_bus_message* Build(sd_bus* bus, QString* why) const;

private:
    Type m_type = InvalidMessage;
    std::shared_ptr<sd_bus_message> m_call; // the call a reply answers, or the received call
    QString m_sender;
    QString m_destination;
    QString m_path;
    QString m_interface;
    QString m_member;
    QString m_signature;
    QVariantList m_arguments;
    QString m_errorName;
    QString m_errorText;
};

// Reads the message's arguments from where it stands; false with why when
// they are beyond the bounds above or of a type the service does not take.
bool ReadArguments(sd_bus_message* message, QVariantList* arguments, QString* why);
// Appends a value by its own type; false when the type has no bus form.
bool AppendArgument(sd_bus_message* message, const QVariant& value);

} // namespace qrn::bus
