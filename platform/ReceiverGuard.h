#pragma once
// Calls into receivers whose code the program does not own: a plug-in's pages get window
// messages and events from the program. The program sets one keeper that knows them. A
// receiver whose code failed before gets nothing more, and what a call into one of the
// keeper's receivers throws goes to the keeper, after which the caller goes on as if the
// receiver had done nothing. A fault of any other receiver goes on as thrown.

#include <QByteArray>
#include <exception>

class QObject;

class CReceiverKeeper
{
public:
    virtual ~CReceiverKeeper() = default;
    // The owner of the receiver among the keeper's, or null when it has none. barred is set
    // when its code failed before, and it is called no more.
    virtual const void* Owner(const QObject* receiver, bool& barred) = 0;
    // Takes the fault of a call into a receiver of the owner.
    virtual void Contain(const void* owner, const QByteArray& operation, std::exception_ptr fault) = 0;
};

class CReceiverGuard
{
public:
    // Null: no receiver is kept, every call goes through as it is.
    static void SetKeeper(CReceiverKeeper* keeper);
    static CReceiverKeeper* Keeper();

    // Runs call, a call into the receiver; name gives what it is for the keeper. False when
    // the receiver was barred, or the call threw and the keeper took the fault.
    template <typename Name, typename Call>
    static bool Run(const QObject* receiver, Name&& name, Call&& call)
    {
        CReceiverKeeper* keeper = Keeper();
        if (!keeper) {
            call();
            return true;
        }
        bool barred = false;
        const void* owner = keeper->Owner(receiver, barred);
        if (barred)
            return false;
        if (!owner) {
            call();
            return true;
        }
        try {
            call();
            return true;
        } catch (...) {
            keeper->Contain(owner, name(), std::current_exception());
        }
        return false;
    }
};
