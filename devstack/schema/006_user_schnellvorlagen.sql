-- A user's quick templates: named sets of documentation texts (one per field, the code lists,
-- the own categories' texts) applied with one click during a consultation. Templates made
-- from a word-processor letter also keep the letter's document map.
create table public.user_schnellvorlagen (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text not null,
  data jsonb not null default '{}',
  doc_map jsonb,
  created_at timestamptz default now()
);

create index user_schnellvorlagen_user_idx on public.user_schnellvorlagen (user_id, created_at desc);

grant select, insert, update, delete on public.user_schnellvorlagen to authenticated;

-- The user-data pattern of 001_users.sql: own rows only, and nothing below aal2.
alter table public.user_schnellvorlagen enable row level security;

create policy user_schnellvorlagen_select_own on public.user_schnellvorlagen
  for select to authenticated
  using (user_id = auth.uid());

create policy user_schnellvorlagen_insert_own on public.user_schnellvorlagen
  for insert to authenticated
  with check (user_id = auth.uid());

create policy user_schnellvorlagen_update_own on public.user_schnellvorlagen
  for update to authenticated
  using (user_id = auth.uid())
  with check (user_id = auth.uid());

create policy user_schnellvorlagen_delete_own on public.user_schnellvorlagen
  for delete to authenticated
  using (user_id = auth.uid());

create policy user_schnellvorlagen_require_aal2 on public.user_schnellvorlagen
  as restrictive
  for all to authenticated
  using ((auth.jwt() ->> 'aal') = 'aal2')
  with check ((auth.jwt() ->> 'aal') = 'aal2');
