-- The server's own social accounts: names, an optional password (salted PBKDF2), access tokens
-- (hashed), pending device logins (the code hashed) and friendships, kept both ways.
CREATE TABLE social_accounts (
    id text PRIMARY KEY,
    name text NOT NULL UNIQUE,
    password_salt text,
    password_digest text,
    created_us bigint NOT NULL
);

CREATE TABLE social_tokens (
    token_hash text PRIMARY KEY,
    social_id text NOT NULL REFERENCES social_accounts (id),
    expires_us bigint NOT NULL
);
CREATE INDEX social_tokens_expiry ON social_tokens (expires_us);

CREATE TABLE social_device_logins (
    code_hash text PRIMARY KEY,
    user_code text NOT NULL UNIQUE,
    expires_us bigint NOT NULL,
    social_id text REFERENCES social_accounts (id)
);

CREATE TABLE social_friends (
    social_id text NOT NULL REFERENCES social_accounts (id),
    friend_id text NOT NULL REFERENCES social_accounts (id),
    PRIMARY KEY (social_id, friend_id)
);
