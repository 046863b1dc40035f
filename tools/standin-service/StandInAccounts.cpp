/*
 * Answers a service's account requests from memory: registering, signing in and out, session
 * lookup, data export and deletion. Accounts are kept under their lower-case e-mail and sessions
 * map a token to that same key, so a request reaches its account by cookie, token, then e-mail.
 * Handlers run under one mutex, and the helpers they share expect it to be held already.
 * Per-account rows live in the reads object, which is given account ids and asks back here who
 * sent a request. Growing swaps normal contents for oversized ones.
 */
#include "StandInAccounts.h"

#include <algorithm>

#include <QDateTime>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QUuid>

namespace qv::standin {

using test::StandInReply;
using test::StandInRequest;

namespace {

const QByteArray sessionCookie = "qv_standin_session";

StandInReply json(int status, const QJsonObject& object)
{
    return StandInReply::json(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A grown reply goes out as it is, in pieces: the server would otherwise compress megabytes of it
// first, which holds the reply back for many seconds.
StandInReply grownJson(int status, const QJsonObject& object)
{
    // The body is cut into pieces of at most 1048576 bytes, the last one shorter: 2.5 times that
    // size gives two full pieces and a half one.
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < body.size(); at += 1048576)
        pieces.append(body.mid(at, 1048576));
    StandInReply reply = StandInReply::stream(pieces, {}, "application/json");
    // The stream call takes no status, so it is set on the finished reply.
    reply.status = status;
    return reply;
}

StandInReply failure(int status, const QString& message)
{
    return json(status, {{QStringLiteral("message"), message}, {QStringLiteral("status"), status}});
}

// A body that is not a JSON object comes back as an empty object, so its fields read as empty
// strings and fail the handlers' own checks.
QJsonObject bodyOf(const StandInRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Takes the first cookie whose name matches in full: "a=1; qv_standin_session=abc" gives "abc".
// Comparing with the '=' included keeps out a longer name that merely begins the same way. No
// match gives an empty string.
QString sessionToken(const StandInRequest& request)
{
    for (const QByteArray& part : request.header("Cookie").split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.startsWith(sessionCookie + '='))
            return QString::fromLatin1(trimmed.mid(sessionCookie.size() + 1));
    }
    return {};
}

} // namespace

StandInAccounts::StandInAccounts(StandInReads& reads)
    : m_reads(reads)
{
}

// The handlers capture this object, so it must live as long as the service can call them. The
// refresh route has a fixed reply and looks at no session.
void StandInAccounts::install(test::StandInService& service)
{
    service.on("GET", QStringLiteral("/csrf-token"),
        StandInReply::json(200, QByteArrayLiteral("{\"csrfToken\":\"standin-token\"}")));
    service.on("POST", QStringLiteral("/register"), [this](const StandInRequest& r) { return registerAccount(r); });
    service.on("POST", QStringLiteral("/login"), [this](const StandInRequest& r) { return login(r); });
    service.on("GET", QStringLiteral("/auth/session"), [this](const StandInRequest& r) { return session(r); });
    service.on("POST", QStringLiteral("/auth/refresh"), StandInReply::json(200, "{}"));
    service.on("POST", QStringLiteral("/logout"), [this](const StandInRequest& r) { return logout(r); });
    service.on(
        "GET", QStringLiteral("/privacy/export-my-data"), [this](const StandInRequest& r) { return exportData(r); });
    service.on(
        "POST", QStringLiteral("/privacy/user-deletion"), [this](const StandInRequest& r) { return deleteAccount(r); });
    service.on("POST", QStringLiteral("/analytics/cinematic"), StandInReply::json(204, {}));
    m_reads.install(service, [this](const StandInRequest& r) { return ownerOf(r); });
}

// Each name here has its branch in grow(), which returns false for any other; a new kind has to be
// added in both places.
const QStringList& StandInAccounts::grownKinds()
{
    static const QStringList kinds {QStringLiteral("crowded-who-is-who"), QStringLiteral("claim-flood"),
        QStringLiteral("long-chat-answer"), QStringLiteral("read-flood"), QStringLiteral("long-file-names"),
        QStringLiteral("long-account"), QStringLiteral("unbroken-analysis")};
    return kinds;
}

bool StandInAccounts::grow(const QString& kind, int scale)
{
    constexpr qsizetype mebibyte = 1024 * 1024;
    // A scale below 1 counts as 1. The division drops the remainder: 50000 at scale 8 gives 6250.
    const auto scaled = [scale](qsizetype size) { return size / std::max(1, scale); };
    StandInReads::Grown grown;
    if (kind == QLatin1String("crowded-who-is-who")) {
        grown.candidates = int(scaled(50000));
    } else if (kind == QLatin1String("claim-flood")) {
        grown.claims = int(scaled(50000));
    } else if (kind == QLatin1String("long-chat-answer")) {
        grown.chatCharacters = scaled(12 * mebibyte);
        grown.suggestions = int(scaled(20000));
    } else if (kind == QLatin1String("read-flood")) {
        grown.listedReads = int(scaled(100002));
    } else if (kind == QLatin1String("long-file-names")) {
        grown.listedReads = 10;
        grown.fileNameCharacters = scaled(3 * mebibyte / 2);
    } else if (kind == QLatin1String("unbroken-analysis")) {
        grown.analysisBytes = scaled(15 * mebibyte);
    } else if (kind == QLatin1String("long-account")) {
        // Handlers read the grown length under this lock, so it is written under it too.
        QMutexLocker lock(&m_lock);
        m_grownAccount = scaled(4 * mebibyte);
        return true;
    } else {
        return false;
    }
    m_reads.grow(grown);
    return true;
}

QJsonObject StandInAccounts::userJson(const Account& account) const
{
    if (m_grownAccount <= 0) {
        return {{QStringLiteral("id"), account.id}, {QStringLiteral("email"), account.email},
            {QStringLiteral("username"), account.username}};
    }
    // Each text run on to the grown length: the id with digits, the name with more of itself, the
    // e-mail's own part with dotted words.
    const auto grownTo = [this](const QString& start, const QString& more) {
        // One repeat more than the whole division makes the text long enough, and truncating trims
        // the excess. For a length of 25, the id "7" gets (25 - 1) / 10 + 1 = 3 runs of digits, 31
        // characters, cut to 25.
        QString text = start + more.repeated((m_grownAccount - start.size()) / std::max<qsizetype>(1, more.size()) + 1);
        text.truncate(m_grownAccount);
        return text;
    };
    // Without an '@' the position becomes 0, so the whole address is kept as the ending.
    const qsizetype at = std::max<qsizetype>(0, account.email.indexOf(QLatin1Char('@')));
    const QString domain = account.email.mid(at);
    const QString local = grownTo(account.email.left(at), QStringLiteral(".and.more"));
    // The local part gives up room for the domain, so the address still ends properly: at length
    // 100 with "@example.com", 88 characters stay in front of the 12.
    return {{QStringLiteral("id"), grownTo(account.id, QStringLiteral("0123456789"))},
        {QStringLiteral("email"), local.left(m_grownAccount - domain.size()) + domain},
        {QStringLiteral("username"),
            grownTo(
                account.username.isEmpty() ? QStringLiteral("Jordan") : account.username, QStringLiteral(" Jordan"))}};
}

// Each call opens a new session and leaves the account's earlier ones valid. The caller holds the
// lock.
StandInReply StandInAccounts::signedIn(Account& account, int status)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_sessions.insert(token, account.email.toLower());
    const QJsonObject body {{QStringLiteral("user"), userJson(account)}};
    StandInReply reply = m_grownAccount > 0 ? grownJson(status, body) : json(status, body);
    reply.headers.append({"Set-Cookie", sessionCookie + '=' + token.toLatin1() + "; Path=/; HttpOnly"});
    return reply;
}

// The pointer leads into the account map, so it is good only while the caller holds the lock and
// the entry remains. Null means no cookie, an unknown token or no such account.
StandInAccounts::Account* StandInAccounts::accountOf(const StandInRequest& request)
{
    const QString email = m_sessions.value(sessionToken(request));
    auto found = m_accounts.find(email);
    return email.isEmpty() || found == m_accounts.end() ? nullptr : &found.value();
}

StandInReply StandInAccounts::registerAccount(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    const QJsonObject body = bodyOf(request);
    const QString email = body.value(QStringLiteral("email")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty() || password.size() < 8)
        return failure(400, QStringLiteral("Enter an e-mail address and a password of at least 8 characters."));
    if (m_accounts.contains(email.toLower()))
        return failure(409, QStringLiteral("An account with this e-mail already exists."));
    Account account {QString::number(m_nextId++), email, body.value(QStringLiteral("username")).toString(), password};
    Account& stored = m_accounts.insert(email.toLower(), account).value();
    m_reads.seed(stored.id);
    return signedIn(stored, 201);
}

StandInReply StandInAccounts::login(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    const QJsonObject body = bodyOf(request);
    auto found = m_accounts.find(body.value(QStringLiteral("email")).toString().trimmed().toLower());
    if (found == m_accounts.end() || found->password != body.value(QStringLiteral("password")).toString())
        // A refused sign-in is a bad request with the service's own sentence; 401 means an ended session.
        return failure(400, QStringLiteral("That e-mail and password don't match an account."));
    return signedIn(found.value(), 200);
}

StandInReply StandInAccounts::session(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    if (Account* account = accountOf(request)) {
        const QJsonObject body {{QStringLiteral("authenticated"), true}, {QStringLiteral("user"), userJson(*account)}};
        return m_grownAccount > 0 ? grownJson(200, body) : json(200, body);
    }
    // Being signed out is a normal answer here, with status 200, unlike the export and deletion,
    // which answer 401.
    return json(200, {{QStringLiteral("authenticated"), false}});
}

void StandInAccounts::holdLogouts(std::function<void()> hold)
{
    QMutexLocker lock(&m_lock);
    m_holdLogout = std::move(hold);
}

StandInReply StandInAccounts::logout(const StandInRequest& request)
{
    // The hold is copied under the lock, so it can be replaced while a logout is still running the
    // old one.
    std::function<void()> hold;
    {
        QMutexLocker lock(&m_lock);
        hold = m_holdLogout;
    }
    // Without the lock: every other request is answered meanwhile.
    if (hold)
        hold();
    // The session ends only after the hold returns; until then its cookie still counts as signed
    // in. An unknown token removes nothing and gets the same reply.
    QMutexLocker lock(&m_lock);
    m_sessions.remove(sessionToken(request));
    return json(200, {});
}

StandInReply StandInAccounts::exportData(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    Account* account = accountOf(request);
    if (!account)
        return failure(401, QStringLiteral("Sign in first."));
    return json(200,
        {{QStringLiteral("user"), userJson(*account)}, {QStringLiteral("jobs"), m_reads.rows(account->id)},
            {QStringLiteral("exportedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
}

StandInReply StandInAccounts::deleteAccount(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    Account* account = accountOf(request);
    if (!account)
        return failure(401, QStringLiteral("Sign in first."));
    if (bodyOf(request).value(QStringLiteral("confirmation")).toString() != QLatin1String("DELETE_MY_ACCOUNT"))
        return failure(400, QStringLiteral("The deletion was not confirmed."));
    // Copied first, because removing the account leaves the pointer dangling; its id is likewise
    // used before the removal.
    const QString email = account->email.toLower();
    m_reads.forget(account->id);
    m_accounts.remove(email);
    // Ends the account's sessions on every client. A token left behind would open a new account
    // registered later with the same e-mail.
    m_sessions.removeIf([&](const auto& entry) { return entry.value() == email; });
    return json(200, {{QStringLiteral("deleted"), true}});
}

// Takes the lock itself, so code already holding it uses accountOf() instead. The id is returned
// as a copy that outlasts the lock, and an empty one means nobody is signed in.
QString StandInAccounts::ownerOf(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    const Account* account = accountOf(request);
    return account ? account->id : QString();
}

} // namespace qv::standin
