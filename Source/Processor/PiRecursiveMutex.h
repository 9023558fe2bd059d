#pragma once

#include <pthread.h>

/** A recursive mutex with priority inheritance, so a message-thread holder is boosted
    while a higher-priority host thread (state save) waits on it. BasicLockable. */
class PiRecursiveMutex
{
public:
    PiRecursiveMutex()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init (&attr);
        pthread_mutexattr_settype (&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutexattr_setprotocol (&attr, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init (&mutex, &attr);
        pthread_mutexattr_destroy (&attr);
    }

    ~PiRecursiveMutex() { pthread_mutex_destroy (&mutex); }

    PiRecursiveMutex (const PiRecursiveMutex&) = delete;
    PiRecursiveMutex& operator= (const PiRecursiveMutex&) = delete;

    void lock() { pthread_mutex_lock (&mutex); }
    bool try_lock() { return pthread_mutex_trylock (&mutex) == 0; }
    void unlock() { pthread_mutex_unlock (&mutex); }

private:
    pthread_mutex_t mutex;
};
