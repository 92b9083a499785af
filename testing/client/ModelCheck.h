// The model tester's verdict over a model: its complaints, counted while the
// check lives.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QString>

#include <memory>

namespace yq_test {

// Counts the model tester's complaints (it reports them as warnings).
class ModelCheck {
public:
    explicit ModelCheck(QAbstractItemModel* model)
    {
        s_failures = 0;
        s_previous = qInstallMessageHandler(&ModelCheck::handler);
        m_tester = std::make_unique<QAbstractItemModelTester>(model,
                                                              QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelCheck()
    {
        m_tester.reset();
        qInstallMessageHandler(s_previous);
    }
    int failures() const { return s_failures; }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg && text.contains("FAIL!"))
            ++s_failures;
        if (type != QtDebugMsg && s_previous != nullptr)
            s_previous(type, context, text);
    }
    static inline int s_failures = 0;
    static inline QtMessageHandler s_previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace yq_test
