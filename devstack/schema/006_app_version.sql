-- The build each user runs and the update offered to them: one row per user. The application
-- creates its user's row, reports its own build there and stamps each check without an offer;
-- the offer columns (latest_available_version, download_url, version_name, release_notes) are
-- filled by the maintainers (service role).
create table public.app_version (
  id uuid primary key default gen_random_uuid(),
  -- The owner as text, as the application writes it (the account's id).
  user_id text not null unique default (auth.uid())::text,
  current_version integer,
  latest_available_version integer,
  download_url text,
  version_name text,
  release_notes text,
  git_commit_hash text,
  git_commit_message text,
  -- Local times of the device, ISO 8601 without zone, as the application writes them.
  build_timestamp text,
  build_number integer,
  last_check text,
  created_at timestamptz not null default now()
);

-- The project grants every table to every role by default; this one gets only what it needs.
revoke all on public.app_version from anon, authenticated;
grant select, insert, update on public.app_version to authenticated;

-- The pattern of 001_users.sql on a text owner column: own row only, a write cannot hand the
-- row to anyone else, nothing below aal2. Nobody deletes a row.
alter table public.app_version enable row level security;

create policy app_version_select_own on public.app_version
  for select to authenticated
  using (user_id = (auth.uid())::text);

create policy app_version_insert_own on public.app_version
  for insert to authenticated
  with check (user_id = (auth.uid())::text);

create policy app_version_update_own on public.app_version
  for update to authenticated
  using (user_id = (auth.uid())::text)
  with check (user_id = (auth.uid())::text);

create policy app_version_require_aal2 on public.app_version
  as restrictive
  for all to authenticated
  using ((auth.jwt() ->> 'aal') = 'aal2')
  with check ((auth.jwt() ->> 'aal') = 'aal2');
