#pragma once
// The table of one users page: the address as a link to the detail (and "admin" for an
// administrator), the status badge, a badge per subscription, the limits cell, the Stripe
// customer (a link, "none" for a deleted user, or the creating button), the two times, and the
// row's actions. It only shows and reports: the section runs the calls.

#include "ui/admin/UsersRecords.h"

#include <QList>
#include <QPushButton>
#include <QWidget>

namespace talvo::admin {

class UsersTable final : public QWidget {
    Q_OBJECT
public:
    // `creatingId`: the user whose Stripe customer is being created (every such button is then
    // disabled; that row's reads "Creating…").
    UsersTable(const QList<UserRow>& users, qint64 nowMs, const QString& creatingId, QWidget* parent = nullptr);

    static constexpr int kColumns = 8;

signals:
    void detailsRequested(const QString& userId);
    void limitsRequested(const talvo::admin::UserRow& user);
    void subscriptionRequested(const talvo::admin::UserRow& user);
    void blockRequested(const talvo::admin::UserRow& user);
    void unblockRequested(const talvo::admin::UserRow& user);
    void stripeCreateRequested(const talvo::admin::UserRow& user);
    void stripeOpenRequested(const QString& url);

private:
    QWidget* emailCell(const UserRow& user);
    QWidget* subscriptionsCell(const UserRow& user);
    QWidget* limitsCell(const UserRow& user, qint64 nowMs);
    QWidget* stripeCell(const UserRow& user, const QString& creatingId);
    QWidget* actionsCell(const UserRow& user);
};

} // namespace talvo::admin
