// An input event as handed to listeners. A handler may stop its propagation
// to the listeners after it.
#pragma once

namespace engine {

class Node;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD };

    explicit Event(Type type) : type_(type) {}

    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the listener being called (null for fixed priority).
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

}  // namespace engine
