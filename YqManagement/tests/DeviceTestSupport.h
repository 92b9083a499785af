// What the device management tests share: a credential store that every
// store the code opens forwards to (threads included), a folder standing in
// for the program's folder, and answers to modal dialogs.
#pragma once

#include <DefaultDeviceUsers.h>
#include <DialogAnswerer.h>

#include <MemoryCredentialStore.h>

#include <qd/QdBase.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace device_test {

// One store behind all stores handed out, safe across threads.
class SharedStore {
public:
    explicit SharedStore(bool available = true) : m_store(available) {}

    class View : public CredentialStore {
    public:
        explicit View(SharedStore* owner) : m_owner(owner) {}
        bool isAvailable() override { return with([](CredentialStore& s) { return s.isAvailable(); }); }
        bool password(const QString& account, QString* password) override
        {
            return with([&](CredentialStore& s) { return s.password(account, password); });
        }
        bool setPassword(const QString& account, const QString& password) override
        {
            return with([&](CredentialStore& s) { return s.setPassword(account, password); });
        }
        bool removePassword(const QString& account) override
        {
            return with([&](CredentialStore& s) { return s.removePassword(account); });
        }
        bool lastLoginPassword(QString* password) override
        {
            return with([&](CredentialStore& s) { return s.lastLoginPassword(password); });
        }
        bool setLastLoginPassword(const QString& password) override
        {
            return with([&](CredentialStore& s) { return s.setLastLoginPassword(password); });
        }

    private:
        bool with(const std::function<bool(CredentialStore&)>& call)
        {
            QMutexLocker lock(&m_owner->m_mutex);
            return call(m_owner->m_store);
        }
        SharedStore* m_owner;
    };

    std::unique_ptr<CredentialStore> open() { return std::make_unique<View>(this); }
    QString password(const QString& account)
    {
        QString found;
        QMutexLocker lock(&m_mutex);
        m_store.password(account, &found);
        return found;
    }

private:
    QMutex m_mutex;
    MemoryCredentialStore m_store;
};

// usercfig.ini in a folder of the test's own, read through a shared store;
// both put back at scope end.
class DefaultUsersPlace {
public:
    explicit DefaultUsersPlace(bool storeAvailable = true) : m_store(storeAvailable)
    {
        DefaultDeviceUsers::setDefaultFolder(m_folder.path());
        DefaultDeviceUsers::setStoreProvider([this] { return m_store.open(); });
    }
    ~DefaultUsersPlace()
    {
        DefaultDeviceUsers::setStoreProvider({});
        DefaultDeviceUsers::setDefaultFolder(QString());
    }
    DefaultUsersPlace(const DefaultUsersPlace&) = delete;
    DefaultUsersPlace& operator=(const DefaultUsersPlace&) = delete;

    QString path() const { return DefaultDeviceUsers::filePath(); }
    SharedStore& store() { return m_store; }
    void writeFile(const QByteArray& text) const
    {
        QFile file(path());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }
    QByteArray fileText() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Entries with their passwords, saved as the dialog saves them.
    void save(const std::vector<std::pair<std::string, std::string>>& users)
    {
        std::vector<__tagLoginUserInfo> records;
        for (const auto& user : users) {
            __tagLoginUserInfo record{};
            qd::writeText(record.userName, user.first);
            qd::writeText(record.password, user.second);
            records.push_back(record);
        }
        auto store = m_store.open();
        DefaultDeviceUsers::save(path(), records, store.get());
    }

private:
    QTemporaryDir m_folder;
    SharedStore m_store;
};

// While it lives, every box and dialog the code asks is answered by
// answer, and counted.
class ModalAnswers {
public:
    explicit ModalAnswers(DialogAnswerer::Responder answer) { m_dialogs.always(std::move(answer)); }
    int count() const { return m_dialogs.count(); }

private:
    DialogAnswerer m_dialogs;
};

// A dialog run modally handled by handle when it is a T, rejected otherwise.
template <typename T>
DialogAnswer handleDialog(std::function<void(T&)> handle)
{
    return DialogAnswer::handle([handle](QDialog& dialog) {
        if (auto* wanted = qobject_cast<T*>(&dialog))
            handle(*wanted);
        else
            dialog.reject();
    });
}

} // namespace device_test
