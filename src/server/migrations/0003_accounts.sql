-- Accounts of the account service, their social identities, refresh tokens (hashed) and the key pair
-- its ID tokens are signed with, made by the first server that starts.
CREATE TABLE accounts (
    uid text PRIMARY KEY,
    display_name text,
    photo_url text,
    created_us bigint NOT NULL
);

CREATE TABLE account_providers (
    provider_id text NOT NULL,
    raw_id text NOT NULL,
    uid text NOT NULL REFERENCES accounts (uid),
    PRIMARY KEY (provider_id, raw_id),
    UNIQUE (uid, provider_id)
);

CREATE TABLE refresh_tokens (
    token_hash text PRIMARY KEY,
    uid text NOT NULL REFERENCES accounts (uid),
    created_us bigint NOT NULL
);
CREATE INDEX refresh_tokens_uid ON refresh_tokens (uid);

CREATE TABLE signing_keys (
    kid text PRIMARY KEY,
    private_pem text NOT NULL,
    created_us bigint NOT NULL
);
