#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "shell/MessageService.h"

namespace pl::ui::test {

// Stands in for the message boxes in tests: records every message and answers at once, with
// the queued answers first and then each box's default button.
class RecordingMessageService : public MessageService {
public:
    std::vector<Message> shown;
    std::deque<MessageAnswer> answers;
    // Runs while the "box" is up, e.g. to look at what a waiting thread is doing.
    std::function<void(const Message&)> whileShown;

    QStringList texts() const
    {
        QStringList out;
        for (const Message& m : shown) {
            out << m.text;
        }
        return out;
    }
    void clear() { shown.clear(); }

protected:
    MessageAnswer present(const Message& message) override
    {
        shown.push_back(message);
        if (whileShown) {
            whileShown(message);
        }
        if (answers.empty()) {
            return message.defaultAnswer;
        }
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace pl::ui::test
