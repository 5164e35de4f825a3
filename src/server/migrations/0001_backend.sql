-- Players of the game backend, the credentials that sign in to them, their statistics and sessions.
CREATE TABLE players (
    key bigserial PRIMARY KEY,
    playfab_id text NOT NULL UNIQUE,
    display_name text NOT NULL DEFAULT '',
    avatar_url text NOT NULL DEFAULT '',
    created_us bigint NOT NULL,
    last_login_us bigint NOT NULL
);

CREATE TABLE device_links (
    device_id text PRIMARY KEY,
    player bigint NOT NULL REFERENCES players (key)
);
CREATE INDEX device_links_player ON device_links (player);

CREATE TABLE facebook_links (
    facebook_id text PRIMARY KEY,
    player bigint NOT NULL UNIQUE REFERENCES players (key)
);

CREATE TABLE statistics (
    player bigint NOT NULL REFERENCES players (key),
    name text NOT NULL,
    value integer NOT NULL,
    PRIMARY KEY (player, name)
);
-- Every board read seeks this index: one statistic, highest value first, ties in creation order.
CREATE INDEX statistics_board ON statistics (name, value DESC, player);

-- Only the SHA-256 of a ticket is kept: a copy of the table signs nobody in.
CREATE TABLE sessions (
    ticket_hash text PRIMARY KEY,
    player bigint NOT NULL REFERENCES players (key),
    expires_us bigint NOT NULL
);
CREATE INDEX sessions_expiry ON sessions (expires_us);
