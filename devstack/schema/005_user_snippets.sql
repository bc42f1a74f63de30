-- A user's text blocks: prepared texts the doctor inserts by saying their name (or one of the
-- synonyms) during dictation.
create table public.user_snippets (
  id bigint generated always as identity primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text,
  synonyms text[] not null default '{}',
  body text,
  enabled boolean default true,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create index user_snippets_user_idx on public.user_snippets (user_id, name);

grant select, insert, update, delete on public.user_snippets to authenticated;

-- The user-data pattern of 001_users.sql: own rows only, and nothing below aal2.
alter table public.user_snippets enable row level security;

create policy user_snippets_select_own on public.user_snippets
  for select to authenticated
  using (user_id = auth.uid());

create policy user_snippets_insert_own on public.user_snippets
  for insert to authenticated
  with check (user_id = auth.uid());

create policy user_snippets_update_own on public.user_snippets
  for update to authenticated
  using (user_id = auth.uid())
  with check (user_id = auth.uid());

create policy user_snippets_delete_own on public.user_snippets
  for delete to authenticated
  using (user_id = auth.uid());

create policy user_snippets_require_aal2 on public.user_snippets
  as restrictive
  for all to authenticated
  using ((auth.jwt() ->> 'aal') = 'aal2')
  with check ((auth.jwt() ->> 'aal') = 'aal2');
