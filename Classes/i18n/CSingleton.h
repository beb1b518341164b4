// Process-wide singleton holder: the object is made on the first getInstance()
// and lives until the process ends.
#pragma once

template <typename T>
class CSingleton {
public:
    static T* getInstance() {
        static T* instance = new T();
        return instance;
    }

    CSingleton() = delete;
};
