#pragma once
// Calls into receivers whose code the program does not own: a plug-in's pages get window
// messages and events from the program. The program sets one keeper that knows them. A
// receiver whose code failed before gets nothing more, and what a call into one of the
// keeper's receivers throws goes to the keeper, after which the caller goes on as if the
// receiver had done nothing. The keeper also learns when such a call begins and ends, so that
// it frees nothing whose code is still on the stack. A fault of any other receiver goes on as
// thrown.

#include <QByteArray>
#include <exception>

class QObject;

class CReceiverKeeper
{
public:
    virtual ~CReceiverKeeper() = default;
    // The owner of the receiver among the keeper's, or null when it has none. With an owner, a
    // call into the receiver is under way until Leave(owner), unless barred is set: its code
    // failed before, and it is called no more.
    virtual const void* Enter(const QObject* receiver, bool& barred) = 0;
    virtual void Leave(const void* owner) = 0;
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
        const void* owner = keeper->Enter(receiver, barred);
        if (barred)
            return false;
        if (!owner) {
            call();
            return true;
        }
        const CUnderWay underWay(keeper, owner);
        try {
            call();
            return true;
        } catch (...) {
            keeper->Contain(owner, name(), std::current_exception());
        }
        return false;
    }

private:
    class CUnderWay
    {
    public:
        CUnderWay(CReceiverKeeper* keeper, const void* owner) : m_keeper(keeper), m_owner(owner) {}
        ~CUnderWay() { m_keeper->Leave(m_owner); }
        CUnderWay(const CUnderWay&) = delete;
        CUnderWay& operator=(const CUnderWay&) = delete;

    private:
        CReceiverKeeper* m_keeper;
        const void* m_owner;
    };
};
